#pragma once

// Sort comparators shared by the job builder and the shape operations.

// Keys of four floats for std::qsort: 1 when the second key's field is the
// larger, -1 when the first's is, fields compared in order; 0 when all four
// are equal. The sort therefore runs in descending order of each field in turn.
inline int compareFourFloatKeysDescending(const void *a, const void *b)
{
    const float *ka = static_cast<const float *>(a);
    const float *kb = static_cast<const float *>(b);
    for (int i = 0; i < 4; ++i) {
        if (kb[i] > ka[i])
            return 1;
        if (ka[i] > kb[i])
            return -1;
    }
    return 0;
}

// For a sort that takes a less-than test: true when the second value is the
// greater.
inline bool floatLess(float a, float b)
{
    return b > a;
}
