/*
 * Opens a clear slot in a variable's cell flags, through a full copy when growth changes the
 * offsets of existing cells, otherwise by shifting each run in place, after growing the array if
 * the capacities differ.
 */
#include "charts/table/CellLayout.h"

#include <cstddef>
#include <vector>

#include "charts/table/CellFlags.h"

void MxCellLayout::InsertSlot(MxCellFlags& flags, const MxCellLayout& before, const MxCellLayout& after, int dim,
                              int index)
{
    const auto at = static_cast<size_t>(index);
    if (!before.SameCaps(after)) {
        bool othersKept = true;
        for (int d = 0; d < 3; ++d)
            othersKept = othersKept && (d == dim || before.caps[d] == after.caps[d]);
        // Giving up spare columns changes row offsets even when the rows are outermost: with
        // caps[1] going from 4 to 3, row 2 moves from offset 8 to 6.
        if (!before.Outermost(dim) || !othersKept) {
            // Every run in use to its new place from a copy: the flags
            // take a sixty-fourth of the values' memory and time.
            const MxCellFlags old = flags;
            flags.assign(after.Size());
            const auto cols = static_cast<size_t>(before.used[1]);
            for (int p = 0; p < before.used[2]; ++p) {
                for (int r = 0; r < before.used[0]; ++r) {
                    const int toP = dim == 2 && p >= index ? p + 1 : p;
                    const int toR = dim == 0 && r >= index ? r + 1 : r;
                    const size_t from = before.Offset(0, r, p), to = after.Offset(0, toR, toP);
                    if (dim != 1) {
                        flags.CopyFrom(old, from, to, cols);
                    } else {
                        // The flag at to + at is skipped and stays clear from assign.
                        flags.CopyFrom(old, from, to, at);
                        flags.CopyFrom(old, from + at, to + at + 1, cols - at);
                    }
                }
            }
            return;
        }
        // The flags stay where they are: the array grows at its end.
        flags.resize(after.Size());
    }
    const auto n = static_cast<size_t>(before.used[dim]);
    const size_t step = before.Stride(dim);
    before.ForEachRun(dim, [&](size_t run) {
        const size_t first = run + at * step;
        // Move must precede Fill, which would erase flags not yet moved. With 3 columns in use and
        // index 1, two flags go from run + 1 to run + 2, then run + 1 is cleared.
        flags.Move(first + step, first, (n - at) * step);
        flags.Fill(first, step, false);
    });
}

// The header declares these instantiations extern, so without them callers could fail to link.
template void MxCellLayout::InsertSlot(std::vector<double>&, size_t, const MxCellLayout&, const MxCellLayout&,
                                       int, int);
template void MxCellLayout::Relay(std::vector<double>&, size_t, const MxCellLayout&, const MxCellLayout&, int,
                                  int);
