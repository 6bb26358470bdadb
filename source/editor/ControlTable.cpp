#include "ControlTable.h"

#include "ControlTexts.h"

#include "plugin/Parameters.h"

namespace dune
{
const std::array<ControlRow, 15>& controlTable() noexcept
{
    using A = ControlArtwork;
    using R = ControlRegion;
    namespace T = ControlTexts;

    static const std::array<ControlRow, 15> rows { {
        { ParamIds::amount,    "AMOUNT",     T::amountTip,    A::bigKnob,      R::amount,        0 },
        { ParamIds::length,    "LENGTH",     T::lengthTip,    A::smallKnob,    R::controlPanel,  0 },
        { ParamIds::curve,     "CURVE",      T::curveTip,     A::smallKnob,    R::controlPanel,  1 },
        { ParamIds::groove,    "GROOVE",     T::grooveTip,    A::bipolarKnob,  R::controlPanel,  2 },
        { ParamIds::mix,       "MIX",        T::mixTip,       A::smallKnob,    R::controlPanel,  3 },
        { ParamIds::attack,    "ATTACK",     T::attackTip,    A::smallKnob,    R::advancedPanel, 0 },
        { ParamIds::hold,      "HOLD",       T::holdTip,      A::smallKnob,    R::advancedPanel, 1 },
        { ParamIds::focus,     "FOCUS",      T::focusTip,     A::smallKnob,    R::advancedPanel, 3 },
        { ParamIds::focusFreq, "FOCUS FREQ", T::focusFreqTip, A::smallKnob,    R::advancedPanel, 4 },
        { ParamIds::offset,    "OFFSET",     T::offsetTip,    A::bipolarKnob,  R::advancedPanel, 2 },
        { ParamIds::output,    "OUTPUT",     T::outputTip,    A::bipolarKnob,  R::advancedPanel, 5 },
        { ParamIds::invert,    "INVERT",     T::invertTip,    A::switchButton, R::buttonStrip,   0 },
        { ParamIds::delta,     "DELTA",      T::deltaTip,     A::switchButton, R::buttonStrip,   1 },
        { ParamIds::autoGain,  "AUTO-GAIN",  T::autoGainTip,  A::switchButton, R::buttonStrip,   2 },
        { ParamIds::bypass,    "BYPASS",     T::bypassTip,    A::dangerSwitch, R::buttonStrip,   3 },
    } };

    return rows;
}
} // namespace dune
