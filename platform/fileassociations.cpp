// The start-up file-association step, empty here: the installed .desktop and
// shared-mime-info entries already tie project files to the program.

#include "platform/fileassociations.h"

void registerFileAssociations()
{
}
