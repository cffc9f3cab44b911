// The card driver image of JCZ boards presenting 9588:9980. It is the board
// maker's program for the board's microcontroller, which this build does not
// carry: the table is empty, and such a board needs its driver loaded by
// other means before it shows up as 9588:9899.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"

std::span<const CardDriverRecord> jczCardDriverImage()
{
    return {};
}
