/*
 * Reads relationship elements directly below the root into a list, in document order.
 * LoadFromStream clears the list first, since the reader only appends to it.
 */
#include "spreadsheet/xlsx/xpParseOPC.h"

#include "spreadsheet/xlsx/xpPXML.h"

namespace {

QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool IsRelationshipsNamespace(TXpNamespace ns) { return ns == XpNsPackageRelationships || ns == XpNsNone; }

class RelationshipsReader : public TXpReadXML {
public:
    explicit RelationshipsReader(std::vector<TCT_Relationship> &out) : FOut(out) {}

protected:
    void BeginTag() override
    {
        if (Depth() != 2 || LocalName() != "Relationship" || !IsRelationshipsNamespace(Namespace())) return;
        TCT_Relationship r;
        r.Id = Utf8(AttributeValue(XpNsNone, "Id"));
        r.Type = Utf8(AttributeValue(XpNsNone, "Type"));
        r.Target = Utf8(AttributeValue(XpNsNone, "Target"));
        bool found = false;
        const std::string_view mode = AttributeValue(XpNsNone, "TargetMode", &found);
        if (found) {
            r.HasTargetMode = true;
            // Anything but "Internal" in any case counts as external, an unknown word included.
            // Without the attribute the record keeps sttmInternal, and HasTargetMode stays false
            // to tell the two apart.
            r.TargetMode = Utf8(mode).compare(QStringLiteral("Internal"), Qt::CaseInsensitive) == 0 ? sttmInternal : sttmExternal;
        }
        FOut.push_back(std::move(r));
    }

private:
    std::vector<TCT_Relationship> &FOut;
};

}  // namespace

void TXPDocOPC::LoadFromStream(TXpSource &source)
{
    FRelationships.clear();
    RelationshipsReader reader(FRelationships);
    reader.Parse(source);
}
