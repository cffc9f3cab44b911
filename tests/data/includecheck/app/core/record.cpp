// The bodies that sit where they are declared.
#include "app/core/record.h"

void Record::fill() {}

void helper() {}

void Worker::run() {}
