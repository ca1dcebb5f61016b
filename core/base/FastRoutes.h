#pragma once

// The fast routes of the record walk, the summary table's calculation, the
// field ranges and the table import.  Each gives what its plain route gives, bit for bit:
// the walk's tests run a survey by the plain route and by the fast one and
// compare every cell.  So that a failing comparison names the route, each
// route has a bit of its own that switches it off, and so that a test can
// show its surveys reach every route, the test build counts each route
// every time it is taken.
//
//     if (RouteOn(m_routesOff, FastRoute::ClassSearch)) {
//         CountRoute(FastRoute::ClassSearch);   // only where it is taken
//         ...                                   // the fast way
//     } else {
//         ...                                   // the plain way
//     }
//
// A new route gets its name here, in FastRouteName, a switch where its
// fast way starts and a count where it is taken (CONVENTIONS.md).

#include <cstdint>

enum class FastRoute : std::uint8_t
{
    // The walk over the records (queries/DataSpooler.cpp).
    KeyBytesRepeat,       // a record whose key fields repeat the last one's bytes breaks nothing
    MeshKnownByKeyBytes,  // and, when the field telling the mesh is a key field, has a known mesh
    FixedAbsoluteEffort,  // an absolute effort that is a plain number is read once per walk
    // The analysis run's walk (analyses/DataSampleSpoolerForCatch.cpp).
    ClassMemo,            // a record's class from the memo of its field's bytes
    ClassByNumber,        // a fixed class from the stored number, without its text
    UnknownByNumber,      // and a float's unknown value left out by its number, without its text
    SampleClassRepeat,    // a sample's records find its class without its key text
    ClassSearch,          // a key found in the walk's hash; a new one placed by its ready key
    ClassPlaceByNumber,   // and, while the classes are numbers, its equal by its number, its place by halving
    ClassPlaceByParts,    // and, while the classes are lists of like texts and numbers in order, both by halving
    KeyReads,             // a key's value read from the record by its own read
    WalkSums,             // values summed by cell in the walk and stored at its breaks
    SharedRecordTests,    // keys that test a record alike share the test's answer
    CatchReadOfRecord,    // a record known to hold a catch reads it without asking again
    CountedKnown,         // a sample count's cell found counted stays so
    SubtotalOffsets,      // subtotal cells read, added and emptied at their offsets
    TotalsOnce,           // a cell that is its own total, or a row's totals, go in once
    SubtotalCellsShared,  // the keys of one subtotal find its cells once per break
    SubtotalColumnBits,   // a break in one row and page orders its cells by column bits
    PackedSubtotalSort,   // other breaks sort their cells' addresses as single numbers
    SubtotalsAside,       // a subtotal keeps the running sample's values aside, its flags in its cells
    // The summary table's calculation (charts/table/GroupTableCalc.cpp).
    RelatedPlaces,        // the places a formula reads found once per variable
    UnchangedCalculation, // a table the sort left as it was is worked out once
    CalculatedAfterSort,  // a sort that reads no cell comes before the one calculation
    SampleTotalsOnly,     // a sample variable keeps its totals only along record-level axes
    WorkedOutWhenRead,    // a mean or spread whose cells stand alone keeps none: each is worked out when read
    UsedGroupsOnce,       // whether each group is used asked of the analysis once per calculation
    // The field ranges (queries/FieldRanges.cpp).
    RangeSteps,           // a range's steps from its stored numbers
    // The table import (project/TableImport.cpp, project/TextImport.cpp).
    ImportKeyIndex,       // a merge finds a key's record through the table's keys gathered once
    ImportOverwriteRewrite, // Overwrite writes the table anew in one pass, not record by record in place
    ImportMergeRewrite,   // a merge that writes over keys writes the table anew once, not in place
    ImportDirectReading,  // a new record of a flat text is read into its stored bytes, without the values
    Count
};

constexpr int kFastRouteCount = static_cast<int>(FastRoute::Count);
// The routes an analysis run takes come first: the walk's, the
// calculation's and the field ranges'.  The import's follow them.
constexpr int kRunRouteCount = static_cast<int>(FastRoute::ImportKeyIndex);

// A set of routes switched off: a bit for each.
using FastRoutesOff = std::uint64_t;
static_assert(kFastRouteCount < 64, "a bit for every route");

constexpr FastRoutesOff RouteBit(FastRoute route) { return FastRoutesOff(1) << static_cast<int>(route); }
constexpr FastRoutesOff kNoRouteOff = 0;
constexpr FastRoutesOff kEveryRouteOff = (FastRoutesOff(1) << kFastRouteCount) - 1;

constexpr bool RouteOn(FastRoutesOff off, FastRoute route) { return (off & RouteBit(route)) == 0; }

const char* FastRouteName(FastRoute route);

#ifdef MORVEX_COUNT_ROUTES
// How often each route was taken in this process (test builds only), and
// how often a route that was on found its data outside what it serves and
// left the work to the plain way (CountPlainInstead where the plain way
// takes over), so that a test can show its data reach both sides of a
// route's condition.
inline std::uint64_t g_fastRouteCounts[kFastRouteCount] = {};
inline std::uint64_t g_plainInsteadCounts[kFastRouteCount] = {};
inline void CountRoute(FastRoute route) { ++g_fastRouteCounts[static_cast<int>(route)]; }
inline std::uint64_t RouteCount(FastRoute route) { return g_fastRouteCounts[static_cast<int>(route)]; }
inline void CountPlainInstead(FastRoute route) { ++g_plainInsteadCounts[static_cast<int>(route)]; }
inline std::uint64_t PlainInsteadCount(FastRoute route) { return g_plainInsteadCounts[static_cast<int>(route)]; }
constexpr bool kRoutesCounted = true;
#else
inline void CountRoute(FastRoute) {}
inline std::uint64_t RouteCount(FastRoute) { return 0; }
inline void CountPlainInstead(FastRoute) {}
inline std::uint64_t PlainInsteadCount(FastRoute) { return 0; }
constexpr bool kRoutesCounted = false;
#endif
