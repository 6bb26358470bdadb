-- Creates the Ardour session the Ardour test renders, run by ardour7-lua:
--
--   ardour7-lua make-session.lua SESSION_DIR SESSION_NAME RATE BPM FORMAT [midi]
--
-- FORMAT is LV2, VST3 or none. The session gets the tempo (in quarter notes, 4/4), one stereo
-- audio track "Audio" and, unless FORMAT is none, Dune as the track's first insert at its
-- defaults. With "midi" (VST3 only: Ardour's Lua sets a VST3 parameter, but not an LV2 patch
-- property), Dune's Trigger is set to MIDI and a MIDI track "Notes" feeds a MIDI side-chain
-- input of Dune's insert, the way a user routes a MIDI track to an effect in Ardour. The audio
-- and the notes themselves go in afterwards by editing the session file (ardour7-lua has no
-- import). Prints "inserted: ..." on success; any failure ends the script with an error, which
-- ardour7-lua reports as "Error: ..." with a non-zero exit status.

local dir, name = arg[1], arg[2]
local rate, bpm = tonumber (arg[3]), tonumber (arg[4])
local format, trigger = arg[5], arg[6] or "grid"
assert (dir and name and rate and bpm and format, "usage: SESSION_DIR SESSION_NAME RATE BPM FORMAT [midi]")
assert (trigger == "grid" or (trigger == "midi" and format == "VST3"), "the MIDI trigger is set up for the VST3 only")

assert (create_session (dir, name, rate), "could not create the session in " .. dir)

local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
map:set_meter (Temporal.Meter (4, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (map)

local tracks = Session:new_audio_track (2, 2, nil, 1, "Audio", -1, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "could not add the audio track")
local track = tracks:front ()

-- Dune by its name as the host lists it. Only the scan cache (VST3) or LV2_PATH (LV2) decide
-- what is listed, so a missing Dune means the test's own copy was not found.
local function insertDune (type)
	local id = nil
	local listed = {}
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == type then
			listed[#listed + 1] = p.name
			if p.name == "Dune" then id = p.unique_id end
		end
	end
	assert (id, "Ardour lists no " .. format .. " plug-in named Dune (it lists: " .. table.concat (listed, ", ") .. ")")

	local proc = ARDOUR.LuaAPI.new_plugin (Session, id, type, "")
	assert (not proc:isnil (), "Ardour could not instantiate Dune (" .. id .. ")")
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Ardour refused the insert")
	assert (not track:nth_plugin (0):to_insert ():isnil (), "the track has no plug-in insert")
	print ("inserted: Dune " .. format .. " " .. id)
	return proc
end

-- Ardour numbers a plug-in's controls among its parameters; find one by its label.
local function setControl (proc, label, value)
	local plugin = proc:to_insert ():plugin (0)
	local control = 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			if plugin:parameter_label (j) == label then
				assert (ARDOUR.LuaAPI.set_processor_param (proc, control, value), "could not set " .. label)
				return
			end
			control = control + 1
		end
	end
	error ("Dune has no control labelled " .. label)
end

-- A MIDI track whose output feeds a MIDI port added to the insert's side-chain input.
local function feedNotes (proc)
	local midi = ARDOUR.DataType ("midi")
	local notes = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (midi, 1), false,
	                                      ARDOUR.PluginInfo (), nil, nil, 1, "Notes", -1, ARDOUR.TrackMode.Normal, true)
	assert (notes:size () == 1, "could not add the MIDI track")

	assert (track:add_sidechain (proc), "Ardour refused a side-chain input on Dune's insert")
	local insert = proc:to_insert ()
	local sidechain = insert:sidechain_input ()
	assert (sidechain:add_port ("", nil, midi) == 0, "could not add a MIDI port to the side-chain input")

	-- Ardour adds the port to the insert's inputs but leaves Dune's MIDI input unconnected: the
	-- side chain's MIDI is the first MIDI buffer an audio track has.
	local pins = insert:input_map (0)
	pins:set (midi, 0, 0)
	insert:set_input_map (0, pins)

	local source = notes:front ():output ():midi (0)
	local destination = sidechain:midi (0)
	assert (not source:isnil () and not destination:isnil (), "no MIDI port to connect")
	source:disconnect_all ()
	assert (source:connect (destination:name ()) == 0, "could not connect the MIDI track to Dune")
	print ("routed: " .. source:name () .. " -> " .. destination:name ())
end

if format ~= "none" then
	assert (ARDOUR.PluginType[format], "unknown plug-in format " .. format)
	local proc = insertDune (ARDOUR.PluginType[format])
	if trigger == "midi" then
		setControl (proc, "Trigger", 1)
		feedNotes (proc)
	end
end

assert (Session:save_state ("", false, false, false, false, false) == 0, "could not save the session")
close_session ()
