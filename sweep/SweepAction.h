#pragma once

// The action chosen in the options window. NoneChosen: after a settings file
// whose action keys all read false, no button is checked.
enum class SweepAction { ConvertInPlace, ConvertAndMove, MoveUnconverted, DoNothing, NoneChosen };
