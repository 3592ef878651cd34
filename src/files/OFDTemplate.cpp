#include "files/OFDTemplate.h"

#include "base/Exceptions.h"
#include "files/TextFiles.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

const QString RootName = QStringLiteral("OFDParams");

struct TElement
{
    const char16_t *Name;
    QString TOFDTemplate::*Value;
};

// In the order the writer puts them.
const TElement Elements[] = {
    {u"OFDServer", &TOFDTemplate::OFDServer}, {u"OFDPort", &TOFDTemplate::OFDPort},
    {u"OFDName", &TOFDTemplate::OFDName},     {u"OFDUrl", &TOFDTemplate::OFDUrl},
    {u"INNOFD", &TOFDTemplate::INNOFD},       {u"TaxOfficeURL", &TOFDTemplate::TaxOfficeURL},
};

// XML 1.0 carries no control characters but tab, line feed and carriage return, and no
// unpaired surrogates or U+FFFE/U+FFFF.
bool IsXmlChar(char32_t ACode)
{
    if (ACode < 0x20)
        return ACode == 0x09 || ACode == 0x0A || ACode == 0x0D;
    if (ACode >= 0xD800 && ACode <= 0xDFFF)
        return false;
    return ACode != 0xFFFE && ACode != 0xFFFF && ACode <= 0x10FFFF;
}

bool IsBlankOnly(const QString &AText)
{
    for (QChar Ch : AText)
        if (Ch != u' ' && Ch != u'\t' && Ch != u'\n' && Ch != u'\r')
            return false;
    return true;
}

// Elements the template nests: the root and its values; a few levels more are borne.
constexpr int MaxTemplateDepth = 8;

// Refuses, in one pass and before any document is built, a text nested deeper than a template
// is: building the document of a deep one takes time that grows with the square of the depth.
// A text that is not well-formed is left to the document's own parse, which names the place.
void CheckTemplateDepth(const QByteArray &AData)
{
    QXmlStreamReader Reader(AData);
    int Depth = 0;
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            if (++Depth > MaxTemplateDepth)
                throw Exception(QStringLiteral("Ошибка в файле шаблона (строка %1, позиция %2): элементы вложены "
                                               "глубже %3 уровней")
                                    .arg(Reader.lineNumber())
                                    .arg(Reader.columnNumber())
                                    .arg(MaxTemplateDepth));
        } else if (Token == QXmlStreamReader::EndElement) {
            --Depth;
        } else if (Token == QXmlStreamReader::Invalid) {
            return;
        }
    }
}

} // namespace

bool LoadOFDTemplateData(const QByteArray &AData, TOFDTemplate &AValues)
{
    CheckTemplateDepth(AData);
    QDomDocument Document;
    QString Error;
    int Line = 0;
    int Column = 0;
    if (!Document.setContent(AData, &Error, &Line, &Column))
        throw Exception(
            QStringLiteral("Ошибка в файле шаблона (строка %1, позиция %2): %3").arg(Line).arg(Column).arg(Error));
    QDomElement Root;
    for (QDomNode Node = Document.firstChild(); !Node.isNull(); Node = Node.nextSibling())
        if (Node.isElement() && Node.nodeName() == RootName) {
            Root = Node.toElement();
            break;
        }
    if (Root.isNull())
        return false;
    TOFDTemplate Values;
    for (const TElement &Element : Elements)
        Values.*Element.Value = Root.firstChildElement(QString::fromUtf16(Element.Name)).text();
    AValues = Values;
    return true;
}

bool LoadOFDTemplate(const QString &AFileName, TOFDTemplate &AValues)
{
    const QByteArray Data = ReadWholeFile(AFileName);
    try {
        return LoadOFDTemplateData(Data, AValues);
    } catch (const Exception &E) {
        throw Exception(QStringLiteral("Не удалось загрузить шаблон \"") + AFileName + QStringLiteral("\". ")
                        + E.Message());
    }
}

QByteArray OFDTemplateData(const TOFDTemplate &AValues)
{
    QDomDocument Document;
    Document.appendChild(Document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement Root = Document.createElement(RootName);
    Document.appendChild(Root);
    for (const TElement &Element : Elements) {
        const QString Name = QString::fromUtf16(Element.Name);
        const QString &Value = AValues.*Element.Value;
        for (qsizetype I = 0; I < Value.size(); ++I) {
            char32_t Code = Value[I].unicode();
            if (Value[I].isHighSurrogate() && I + 1 < Value.size() && Value[I + 1].isLowSurrogate()) {
                Code = QChar::surrogateToUcs4(Value[I], Value[I + 1]);
                ++I;
            }
            if (!IsXmlChar(Code))
                throw Exception(
                    QStringLiteral("значение ") + Name
                    + QStringLiteral(" содержит символ с кодом %1, который нельзя записать в шаблон").arg(uint(Code)));
        }
        QDomElement Child = Document.createElement(Name);
        // A parser drops text made of blanks only; a CDATA section keeps it.
        if (!Value.isEmpty() && IsBlankOnly(Value))
            Child.appendChild(Document.createCDATASection(Value));
        else if (!Value.isEmpty())
            Child.appendChild(Document.createTextNode(Value));
        Root.appendChild(Child);
    }
    return Document.toByteArray(2);
}

void SaveOFDTemplate(const QString &AFileName, const TOFDTemplate &AValues)
{
    QByteArray Data;
    try {
        Data = OFDTemplateData(AValues);
    } catch (const Exception &E) {
        throw Exception(QStringLiteral("Не удалось сохранить шаблон \"") + AFileName + QStringLiteral("\": ")
                        + E.Message());
    }
    WriteFileAtomically(AFileName, Data);
}
