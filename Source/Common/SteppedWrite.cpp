/*
 * Writes a buffer to a device in 256 KiB slices and stops at the first slice the device does not
 * take whole.
 */
#include "Common/SteppedWrite.h"

#include <algorithm>

bool WriteInSteps(QIODevice& device, const char* data, qint64 size)
{
    constexpr qint64 kStep = qint64(256) << 10;
    for (qint64 done = 0; done < size; done += kStep) {
        // The last slice takes the remainder: 600 KiB goes out as 256, 256 and 88 KiB; a size of
        // zero writes nothing and returns true.
        const qint64 step = std::min(kStep, size - done);
        if (device.write(data + done, step) != step)
            return false;
    }
    return true;
}
