// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/RangeFile.h"

#include <cstring>

#include "files/BinaryFields.h"

namespace sylmor {

FileStatus ReadRanges(std::istream& in, RangeRecord& out)
{
    FieldReader reader(in);
    const bool legacy = reader.Length() == kLegacyRangeBytes;
    char magic[8];
    if (!reader.Magic(magic) ||
        std::memcmp(magic, legacy ? kLegacyMagic : kMagic, sizeof magic) != 0)
        return FileStatus::BadFile;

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
    if (reader.Items() != (legacy ? kLegacyRangeItems : kRangeItems))
        return FileStatus::ReadError;
    out = record;
    return FileStatus::Ok;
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
