// Any bytes given to the XML tokenizer are read to the end or raise Exception; the text and
// attributes handed to the callbacks always lie inside the buffer (ASan sees every read).
#include "frame/base/UException.h"
#include "spreadsheet/xlsx/xpPXML.h"

#include <cstdint>

namespace {

class Toucher : public TXpReadXML {
public:
    std::size_t Sum = 0;

protected:
    void BeginTag() override
    {
        Sum += LocalName().size();
        for (int i = 0; i < AttributeCount(); ++i) {
            for (char c : Attribute(i).Value) Sum += static_cast<unsigned char>(c);
        }
    }
    void EndTag() override
    {
        for (char c : Text()) Sum += static_cast<unsigned char>(c);
    }
};

// Hands the bytes out in small pieces so that tokens are cut at every kind of place.
class PieceSource : public TXpSource {
public:
    PieceSource(const uint8_t *data, size_t size) : FData(data), FSize(size) {}
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override
    {
        const size_t count = std::min<size_t>({FSize - FPos, static_cast<size_t>(maxBytes), 1 + FPos % 97});
        std::memcpy(buffer, FData + FPos, count);
        FPos += count;
        return static_cast<std::int64_t>(count);
    }
    const QString &Name() const override { return FName; }

private:
    const uint8_t *FData;
    size_t FSize, FPos = 0;
    QString FName = QStringLiteral("fuzz.xml");
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Toucher reader;
    reader.SetMaxTokenSize(1 << 16);
    PieceSource source(data, size);
    try {
        reader.Parse(source);
    } catch (const Exception &) {
    }
    return 0;
}
