#include "frame/ULobConvertOptions.h"

bool TLobConvertOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *lob = dynamic_cast<const TLobConvertOptions *>(&other);
    return lob && lob->ExportClob == ExportClob && lob->ExportBlob == ExportBlob;
}

void TLobConvertOptions::Assign(const TLobConvertOptions &source)
{
    ExportClob = source.ExportClob;
    ExportBlob = source.ExportBlob;
}
