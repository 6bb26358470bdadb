#!/bin/bash
# add-region.sh SESSION_DIR SESSION_NAME WAV FRAMES RATE [MIDI_FILE]
#
# Puts a stereo WAV file into an Ardour 7 session as one region at the session's start, on the
# playlist of its audio track, and makes the session range exactly the file's length, by editing
# the session file: ardour7-lua (7.3) has no audio or MIDI import. The file is copied into the
# session's own audio folder, where Ardour looks for sources named without a path. A MIDI file,
# if given, goes the same way onto the playlist of the session's MIDI track, as long as the audio.
#
# What Ardour 7 reads here: one source per channel (same file, "channel" 0 and 1); positions are
# timepos_t strings, "a" followed by superclock ticks (audio time); lengths are timecnt_t strings,
# "a<ticks>@a<position>" (a length that lacks its "@position" makes the session fail to load).
# New objects take ids far above the session's id counter, which is raised past them.
set -euo pipefail

session_dir=$1 session_name=$2 wav=$3 frames=$4 rate=$5
session_file="$session_dir/$session_name.ardour"

fail() { echo "add-region.sh: $*" >&2; exit 1; }
[[ -f $session_file ]] || fail "no session file $session_file"
[[ -f $wav ]] || fail "no audio file $wav"

# Superclock ticks per second, as the session's tempo map states it.
superclock_rate=$(sed -n 's/.*<TempoMap superclocks-per-second="\([0-9]*\)".*/\1/p' "$session_file")
[[ -n $superclock_rate ]] || fail "the session file has no TempoMap superclock rate"
(( superclock_rate % rate == 0 )) || fail "$rate Hz is not a whole number of superclock ticks"
length=$(( frames * (superclock_rate / rate) ))

midi_file=${6:-}
empty_playlist() { grep -c "<Playlist id=\"[0-9]*\"[^>]*type=\"$1\"[^>]*/>" "$session_file" || true; }
[[ $(empty_playlist audio) == 1 ]] || fail "expected one empty audio playlist in the session"
[[ -z $midi_file || $(empty_playlist midi) == 1 ]] || fail "expected one empty MIDI playlist in the session"
for element in '<Sources/>' '<Regions/>' '<Locations/>'; do
    grep -q "$element" "$session_file" || fail "the session file has no empty $element"
done

# Ardour names the sources folder after the session's folder, not the session, and stops with a
# fatal error (which the headless tools never return from) when the interchange folder holds more
# than one: use the one it made.
sources=("$session_dir"/interchange/*)
[[ ${#sources[@]} == 1 && -d ${sources[0]}/audiofiles ]] || fail "expected one sources folder in $session_dir/interchange"
cp "$wav" "${sources[0]}/audiofiles/input.wav"

source_attributes='type="audio" flags="" captured-for="" take-id="" origin="" gain="1"'
region_attributes="muted=\"0\" opaque=\"1\" locked=\"0\" video-locked=\"0\" automatic=\"0\" import=\"0\"
 external=\"0\" sync-marked=\"0\" left-of-split=\"0\" right-of-split=\"0\" hidden=\"0\" position-locked=\"0\"
 valid-transients=\"0\" start=\"a0\" length=\"a$length@a0\" sync-position=\"a0\" ancestral-start=\"a0\"
 ancestral-length=\"a0@a0\" stretch=\"1\" shift=\"1\" layering-index=\"0\" tags=\"\" contents=\"0\""
region_attributes=${region_attributes//$'\n'/}
audio_attributes="$region_attributes type=\"audio\" source-0=\"900001\" source-1=\"900002\" master-source-0=\"900001\"
 master-source-1=\"900002\" channels=\"2\" envelope-active=\"0\" default-fade-in=\"0\" default-fade-out=\"0\"
 fade-in-active=\"0\" fade-out-active=\"0\" scale-amplitude=\"1\" fade-before-fx=\"0\""
audio_attributes=${audio_attributes//$'\n'/}

sed -i \
    -e "s|<Sources/>|<Sources><Source name=\"input.wav\" id=\"900001\" channel=\"0\" $source_attributes/><Source name=\"input.wav\" id=\"900002\" channel=\"1\" $source_attributes/></Sources>|" \
    -e "s|<Regions/>|<Regions><Region name=\"input\" whole-file=\"1\" id=\"900003\" $audio_attributes/></Regions>|" \
    -e "s|\(<Playlist id=\"[0-9]*\"[^>]*type=\"audio\"[^>]*\)/>|\1><Region name=\"input.1\" whole-file=\"0\" id=\"900004\" $audio_attributes/></Playlist>|" \
    -e "s|<Locations/>|<Locations><Location id=\"900005\" name=\"session\" start=\"a0\" end=\"a$length\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>|" \
    -e 's|id-counter="[0-9]*"|id-counter="1000000"|' \
    "$session_file"

[[ -n $midi_file ]] || exit 0

# The notes: one source, a region on the MIDI playlist.
mkdir -p "${sources[0]}/midifiles"
cp "$midi_file" "${sources[0]}/midifiles/notes.mid"
midi_attributes="$region_attributes type=\"midi\" source-0=\"900011\" master-source-0=\"900011\" channels=\"1\""
sed -i \
    -e "s|</Sources>|<Source name=\"notes.mid\" type=\"midi\" flags=\"\" id=\"900011\" captured-for=\"\" take-id=\"\" origin=\"\"/></Sources>|" \
    -e "s|</Regions>|<Region name=\"notes\" whole-file=\"1\" id=\"900013\" $midi_attributes/></Regions>|" \
    -e "s|\(<Playlist id=\"[0-9]*\"[^>]*type=\"midi\"[^>]*\)/>|\1><Region name=\"notes.1\" whole-file=\"0\" id=\"900014\" $midi_attributes/></Playlist>|" \
    "$session_file"
