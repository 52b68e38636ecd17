// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/RangeFile.h"

#include "files/BinaryFields.h"

namespace sylmor {

Error ReadRanges(std::istream& in, RangeRecord& out)
{
    FieldReader reader(in);
    bool legacy = false;
    if (Error error = reader.Begin(kLegacyRangeBytes, legacy); !error.Ok())
        return error;

    RangeRecord record;
    record.legacy = legacy;
    for (auto& limit : record.limit)
        reader.F64(limit);
    if (legacy) {
        for (auto& side : record.side)
            side = 1;
    } else {
        for (auto& side : record.side)
            reader.I8(side);
    }
    if (Error error = reader.End(legacy ? kLegacyRangeItems : kRangeItems); !error.Ok())
        return error;
    out = record;
    return {};
}

bool WriteRanges(std::ostream& out, const RangeRecord& record)
{
    FieldWriter writer(out);
    writer.Bytes(kMagic, sizeof kMagic);
    for (double limit : record.limit)
        writer.F64(limit);
    for (auto side : record.side)
        writer.I8(side);
    return writer.Items() == kRangeItems;
}

}  // namespace sylmor
