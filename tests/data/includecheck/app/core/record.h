#pragma once
// A ground-floor record whose body was left on the roof.
class Record
{
public:
    Record();
    void fill();
    friend bool operator==(const Record &a, const Record &b);
};

Record &record();

// Defined beside it, on its own floor.
void helper();
class Worker
{
public:
    void run();
};
