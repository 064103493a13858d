/*
 * Collects the Default and Override entries of a content-types part into two lists. LoadFromStream
 * empties them and lets a reader append while it parses; if parsing raises, the entries read so
 * far remain.
 */
#include "spreadsheet/xlsx/xpParseContentType.h"

#include "spreadsheet/xlsx/xpPXML.h"

namespace {

QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

class ContentTypesReader : public TXpReadXML {
public:
    ContentTypesReader(std::vector<TCT_Default> &defaults, std::vector<TCT_Override> &overrides)
        : FDefaults(defaults), FOverrides(overrides) {}

protected:
    void BeginTag() override
    {
        // Depth 2 means a direct child of the root, whose own name is not checked. Elements
        // without any namespace are accepted as well.
        if (Depth() != 2 || (Namespace() != XpNsContentTypes && Namespace() != XpNsNone)) return;
        if (LocalName() == "Default")
            FDefaults.push_back({Utf8(AttributeValue(XpNsNone, "Extension")), Utf8(AttributeValue(XpNsNone, "ContentType"))});
        else if (LocalName() == "Override")
            FOverrides.push_back({Utf8(AttributeValue(XpNsNone, "PartName")), Utf8(AttributeValue(XpNsNone, "ContentType"))});
    }

private:
    std::vector<TCT_Default> &FDefaults;
    std::vector<TCT_Override> &FOverrides;
};

}  // namespace

void TXPDocContentType::LoadFromStream(TXpSource &source)
{
    FDefaults.clear();
    FOverrides.clear();
    ContentTypesReader reader(FDefaults, FOverrides);
    reader.Parse(source);
}
