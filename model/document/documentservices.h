#pragma once

// What the document layer provides to the shape model below it; the
// program's start-up installs it.

// The open document as the shapes' host, and the current device's name for
// variable text.
void installDocumentServices();
