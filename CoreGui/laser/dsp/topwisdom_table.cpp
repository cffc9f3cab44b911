// The TopWisdom family's scramble settings.

#include "CoreGui/laser/dsp/protocol_topwisdom.h"

TopwisdomScrambleTable &topwisdomScrambleTable()
{
    // No value is publicly documented: the family connects once its value
    // is filled in here.
    static TopwisdomScrambleTable table;
    return table;
}
