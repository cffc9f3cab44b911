#pragma once

// Which window reads a galvo board's external start, frame and stop
// inputs. Reading a latched press clears it, so two readers would take
// presses from each other and drop them: the dialog opened last that acts
// on the inputs is their one reader, and the main window reads them only
// while no such dialog is open. GUI thread only.

class GalvoInputReader
{
public:
    // The newest reader reads from here on.
    GalvoInputReader();
    // The reader before it reads again.
    ~GalvoInputReader();
    GalvoInputReader(const GalvoInputReader &) = delete;
    GalvoInputReader &operator=(const GalvoInputReader &) = delete;

    // This reader is the one that reads now.
    bool current() const;
    // No dialog reads the inputs: the main window does.
    static bool windowReads();
};
