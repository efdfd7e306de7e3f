#pragma once

#include "dsp/SpscQueue.h"

/** Hands the items waiting in a meter's queue to `take`, oldest first, until the queue is empty or
    `counter` reaches `bound`. The counter runs on across calls and starts again from 0 at the
    bound, so a long backlog is spread over several paints instead of stalling one.
*/
template <typename Item, typename Take>
void drainUpToBound (SpscQueue<Item>& queue, int& counter, int bound, Take&& take) noexcept
{
    Item item;

    while (queue.tryDequeue (item))
    {
        take (item);

        if (++counter >= bound)
        {
            counter = 0;
            break;
        }
    }
}
