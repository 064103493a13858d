// Any bytes given to the compound-file reader either open or raise ECompoundFileError.
#include "spreadsheet/xls/UCompoundFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCompoundFile cfb;
    try {
        cfb.OpenMemory(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        for (const QString &name : cfb.RootStreamNames()) {
            TCompoundStream stream = cfb.OpenRootStream(name);
            char buffer[64];
            stream.Seek(stream.Size() / 2);
            stream.Read(buffer, sizeof buffer);
        }
    } catch (const ECompoundFileError &) {
    }
    return 0;
}
