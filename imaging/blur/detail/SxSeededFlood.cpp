/*
 * Spreads the values of the non-zero pixels into the zero ones, highest priority first. plantSeeds
 * numbers the seeds and queues their empty neighbours; run then takes pixels off the heap, queues
 * their empty neighbours in turn and gives each the value of the closest seed known next to it.
 * The labels array ties the steps together: it keeps a pixel from being queued twice and later
 * leads from a filled pixel to its seed.
 */
#include "imaging/blur/detail/SxSeededFlood.h"

#include <limits>
#include <utility>

namespace
{
    struct QueuedPixel
    {
        float priority;
        uint32_t x, y;
    };

    struct SeedPosition
    {
        uint32_t x, y;
    };

    // A max-heap that moves its entries exactly as CImg's priority queue
    // does, so that equal priorities leave it in the same order.
    class FloodQueue
    {
    public:
        bool isEmpty() const noexcept { return entries.empty(); }
        const QueuedPixel& top() const noexcept { return entries.front(); }

        void push(const QueuedPixel& entry)
        {
            entries.push_back(entry);
            size_t pos = entries.size() - 1;
            while (pos > 0)
            {
                // Positions 1 and 2 have parent 0, positions 3 and 4 parent 1.
                const size_t parent = (pos + 1) / 2 - 1;
                // Strictly greater, so an entry stays below a parent of equal priority; changing
                // this changes the order in which ties are flooded.
                if (! (entry.priority > entries[parent].priority))
                    break;
                std::swap(entries[pos], entries[parent]);
                pos = parent;
            }
        }

        // Needs a non-empty queue. The last entry moves to the root and sinks; if it was the only
        // one, both child positions lie past the end and the loop stops at once.
        void pop() noexcept
        {
            entries.front() = entries.back();
            entries.pop_back();
            const size_t size = entries.size();
            const float value = size > 0 ? entries.front().priority : 0.0f;
            size_t pos = 0;
            while (true)
            {
                const size_t left = 2 * pos + 1, right = left + 1;
                size_t next = 0;
                // Of two equal children that both beat the sinking entry, the right one moves up.
                if (right < size && value < entries[right].priority)
                    next = entries[left].priority > entries[right].priority ? left : right;
                else if (left < size && value < entries[left].priority)
                    next = left;
                else
                    break;
                std::swap(entries[pos], entries[next]);
                pos = next;
            }
        }

    private:
        std::vector<QueuedPixel> entries;
    };

    struct Flood
    {
        std::vector<uint32_t>& values;
        const std::vector<float>& priority;
        int width, height;
        // Per pixel: 0 while untouched, else the seed number (1-based) of the
        // pixel that queued it, and once flooded the number of its own seed.
        std::vector<uint32_t> labels;
        // In scan order; the seed with number n is at index n - 1, since label 0 means untouched.
        std::vector<SeedPosition> seeds;
        FloodQueue queue;

        size_t at(int x, int y) const noexcept { return (size_t) y * (size_t) width + (size_t) x; }

        // Marks the pixel before pushing it, so each pixel enters the queue at most once and the
        // flood ends.
        void enqueue(int x, int y, uint32_t label)
        {
            uint32_t& queued = labels[at(x, y)];
            if (queued != 0)
                return;
            queued = label;
            queue.push({ priority[at(x, y)], (uint32_t) x, (uint32_t) y });
        }

        void queueIfEmpty(int x, int y, uint32_t label)
        {
            if (values[at(x, y)] == 0)
                enqueue(x, y, label);
        }

        // Scans row by row and queues left, right, up, down; with equal priorities this order
        // decides which pixel leaves the heap first.
        void plantSeeds()
        {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    if (values[at(x, y)] == 0)
                        continue;
                    seeds.push_back({ (uint32_t) x, (uint32_t) y });
                    const uint32_t number = (uint32_t) seeds.size();
                    if (x > 0)
                        queueIfEmpty(x - 1, y, number);
                    if (x + 1 < width)
                        queueIfEmpty(x + 1, y, number);
                    if (y > 0)
                        queueIfEmpty(x, y - 1, number);
                    if (y + 1 < height)
                        queueIfEmpty(x, y + 1, number);
                    labels[at(x, y)] = number;
                }
        }

        struct Nearest
        {
            float distance = std::numeric_limits<float>::infinity();
            uint32_t seed = 0;
            uint32_t value = 0;
        };

        // An empty neighbour is only queued. A filled one offers its seed, whose label is already
        // final, and the distance is measured to the seed itself, not to the neighbour: from (5,
        // 2) to a seed at (2, 6) it is 9 + 16 = 25, left squared.
        void visit(int x, int y, int nx, int ny, uint32_t label, Nearest& nearest)
        {
            if (values[at(nx, ny)] == 0)
            {
                enqueue(nx, ny, label);
                return;
            }
            const uint32_t seed = labels[at(nx, ny)] - 1;
            const SeedPosition s = seeds[seed];
            const float dx = (float) x - (float) s.x, dy = (float) y - (float) s.y, dz = 0.0f;
            const float d = dx * dx + dy * dy + dz * dz;
            // On equal distances the neighbour visited first wins.
            if (d < nearest.distance)
            {
                nearest.distance = d;
                nearest.seed = seed;
                nearest.value = values[at((int) s.x, (int) s.y)];
            }
        }

        void run()
        {
            while (! queue.isEmpty())
            {
                const int x = (int) queue.top().x, y = (int) queue.top().y;
                const uint32_t label = labels[at(x, y)];
                queue.pop();
                Nearest nearest;
                if (x > 0)
                    visit(x, y, x - 1, y, label, nearest);
                if (x + 1 < width)
                    visit(x, y, x + 1, y, label, nearest);
                if (y > 0)
                    visit(x, y, x, y - 1, label, nearest);
                if (y + 1 < height)
                    visit(x, y, x, y + 1, label, nearest);
                // A seed is always found, because the pixel that queued this one has been filled
                // by now. The value is non-zero, so from here on the neighbours treat this pixel
                // as filled, and its label must name the seed chosen here.
                values[at(x, y)] = nearest.value;
                labels[at(x, y)] = nearest.seed + 1;
            }
        }
    };
}

void floodFromNonZeroSeeds(std::vector<uint32_t>& values, const std::vector<float>& priority, int width, int height)
{
    // Sizes that do not match leave values untouched; without any seed the queue stays empty and
    // nothing changes either.
    if (width <= 0 || height <= 0 || values.size() != (size_t) width * (size_t) height
        || priority.size() != values.size())
        return;
    Flood flood { values, priority, width, height, std::vector<uint32_t>(values.size(), 0u), {}, {} };
    flood.plantSeeds();
    flood.run();
}
