/*
 * Turns a route into a fixed English text. The switch covers each enumerator, Count included, and
 * a value that is no route ends at the return after it. The texts are string literals, so the
 * pointer stays valid for the whole run and the caller frees nothing.
 */
#include "core/base/FastRoutes.h"

const char* FastRouteName(FastRoute route)
{
    // Without a default label, a compiler that checks enum switches can warn about a route added
    // to the enum but not named here.
    switch (route) {
    case FastRoute::KeyBytesRepeat: return "key bytes repeat";
    case FastRoute::MeshKnownByKeyBytes: return "mesh known by the key bytes";
    case FastRoute::FixedAbsoluteEffort: return "fixed absolute effort";
    case FastRoute::ClassMemo: return "class memo";
    case FastRoute::ClassByNumber: return "class by number";
    case FastRoute::UnknownByNumber: return "unknown by number";
    case FastRoute::SampleClassRepeat: return "sample class repeat";
    case FastRoute::ClassSearch: return "class search";
    case FastRoute::ClassPlaceByNumber: return "class place by number";
    case FastRoute::ClassPlaceByParts: return "class place by parts";
    case FastRoute::KeyReads: return "key reads";
    case FastRoute::WalkSums: return "walk sums";
    case FastRoute::SharedRecordTests: return "shared record tests";
    case FastRoute::CatchReadOfRecord: return "catch read of a record";
    case FastRoute::CountedKnown: return "counted cell known";
    case FastRoute::SubtotalOffsets: return "subtotal offsets";
    case FastRoute::TotalsOnce: return "totals once";
    case FastRoute::SubtotalCellsShared: return "subtotal cells shared";
    case FastRoute::SubtotalColumnBits: return "subtotal column bits";
    case FastRoute::PackedSubtotalSort: return "packed subtotal sort";
    case FastRoute::SubtotalsAside: return "subtotals aside";
    case FastRoute::RelatedPlaces: return "related places";
    case FastRoute::UnchangedCalculation: return "unchanged calculation";
    case FastRoute::CalculatedAfterSort: return "calculated after the sort";
    case FastRoute::SampleTotalsOnly: return "sample totals only";
    case FastRoute::WorkedOutWhenRead: return "worked out when read";
    case FastRoute::UsedGroupsOnce: return "used groups once";
    case FastRoute::RangeSteps: return "range steps";
    case FastRoute::ImportKeyIndex: return "import key index";
    case FastRoute::ImportOverwriteRewrite: return "import overwrite rewrite";
    case FastRoute::ImportMergeRewrite: return "import merge rewrite";
    case FastRoute::ImportDirectReading: return "import direct reading";
    // Count is the number of routes, not a route; its case keeps the switch complete and leaves
    // for the return below.
    case FastRoute::Count: break;
    }
    // Reached for Count and for a number beyond it cast to FastRoute, so the result is never null.
    return "?";
}
