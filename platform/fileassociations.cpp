#include "platform/fileassociations.h"

void registerFileAssociations()
{
}
