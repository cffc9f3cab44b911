// The Trocen family's scramble settings.

#include "CoreGui/laser/dsp/protocol_trocen.h"

TrocenScrambleTable &trocenScrambleTable()
{
    // No value is publicly documented: the family connects once its value
    // is filled in here.
    static TrocenScrambleTable table;
    return table;
}
