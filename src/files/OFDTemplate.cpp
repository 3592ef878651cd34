#include "files/OFDTemplate.h"

#include "base/Exceptions.h"
#include "files/TextFiles.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

const QString RootName = QStringLiteral("OFDParams");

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

// Text as an element's content: "<" and "&" always escaped, ">" after "]]", and a carriage
// return as a reference, so that a reader does not turn it into a line feed.
QString EscapedText(const QString &AText)
{
    QString Result;
    Result.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar Ch = AText[I];
        if (Ch == u'<')
            Result += QStringLiteral("&lt;");
        else if (Ch == u'&')
            Result += QStringLiteral("&amp;");
        else if (Ch == u'>' && I >= 2 && AText[I - 1] == u']' && AText[I - 2] == u']')
            Result += QStringLiteral("&gt;");
        else if (Ch == u'\r')
            Result += QStringLiteral("&#xd;");
        else
            Result += Ch;
    }
    return Result;
}

// Elements the template nests: the root and its values; a few levels more are borne. Deeper
// is refused while reading, before anything else is done with the text.
constexpr int MaxTemplateDepth = 8;

[[noreturn]] void RefuseTooDeep(const QXmlStreamReader &AReader)
{
    throw Exception(QStringLiteral("Ошибка в файле шаблона (строка %1, позиция %2): элементы вложены "
                                   "глубже %3 уровней")
                        .arg(AReader.lineNumber())
                        .arg(AReader.columnNumber())
                        .arg(MaxTemplateDepth));
}

} // namespace

QString &TOFDTemplate::Text(TOFDField AField)
{
    switch (AField) {
    case TOFDField::Server:
        return OFDServer;
    case TOFDField::Port:
        return OFDPort;
    case TOFDField::Name:
        return OFDName;
    case TOFDField::Url:
        return OFDUrl;
    case TOFDField::INN:
        return INNOFD;
    case TOFDField::TaxOfficeURL:
        return TaxOfficeURL;
    }
    Q_UNREACHABLE();
}

const QString &TOFDTemplate::Text(TOFDField AField) const
{
    return const_cast<TOFDTemplate *>(this)->Text(AField);
}

bool LoadOFDTemplateData(const QByteArray &AData, TOFDTemplate &AValues)
{
    // Read by the stream reader of Qt's core, which the program loads anyway. The values are
    // the text of the first element of each name under the root (all the text inside it, text
    // of blanks only left out unless it is a CDATA section); the document is read to its end,
    // so that a fault anywhere in it is reported.
    QXmlStreamReader Reader(AData);
    Reader.setNamespaceProcessing(false);
    TOFDTemplate Values;
    bool RootFound = false;
    bool AnyElement = false;
    bool AnyType = false;
    int Depth = 0;
    QString *Value = nullptr; // the value whose element is open, if any
    int ValueDepth = 0;
    QStringList SeenNames;
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
        case QXmlStreamReader::StartElement:
            AnyElement = true;
            if (++Depth > MaxTemplateDepth)
                RefuseTooDeep(Reader);
            if (Depth == 1) {
                RootFound = Reader.qualifiedName() == RootName;
            } else if (Depth == 2 && RootFound) {
                const QString Name = Reader.qualifiedName().toString();
                for (const TOFDFieldInfo &Field : OFDFieldTable)
                    if (Name == Field.Element && !SeenNames.contains(Name)) {
                        SeenNames.append(Name);
                        Value = &Values.Text(Field.Field);
                        ValueDepth = Depth;
                    }
            }
            break;
        case QXmlStreamReader::EndElement:
            if (Value && Depth == ValueDepth)
                Value = nullptr;
            --Depth;
            break;
        case QXmlStreamReader::DTD:
            // The stream reader takes a document type anywhere and more than once; XML has one,
            // before the root.
            if (AnyElement)
                Reader.raiseError(QStringLiteral("Unexpected token"));
            else if (AnyType)
                Reader.raiseError(QStringLiteral("Multiple DTD sections are not allowed"));
            AnyType = true;
            break;
        case QXmlStreamReader::Characters:
            if (Value && (Reader.isCDATA() || !Reader.text().trimmed().isEmpty()))
                *Value += Reader.text();
            break;
        default:
            break;
        }
    }
    if (Reader.hasError())
        throw Exception(QStringLiteral("Ошибка в файле шаблона (строка %1, позиция %2): %3")
                            .arg(Reader.lineNumber())
                            .arg(Reader.columnNumber())
                            .arg(Reader.errorString()));
    if (!RootFound)
        return false;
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
    QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + RootName + QStringLiteral(">\n");
    for (const TOFDFieldInfo &Field : OFDFieldTable) {
        const QString Name = Field.Element.toString();
        const QString &Value = AValues.Text(Field.Field);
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
        Text += QStringLiteral("  <") + Name;
        if (Value.isEmpty())
            Text += QStringLiteral("/>\n");
        // A parser drops text made of blanks only; a CDATA section keeps it.
        else if (IsBlankOnly(Value))
            Text += QStringLiteral("><![CDATA[") + Value + QStringLiteral("]]></") + Name + QStringLiteral(">\n");
        else
            Text += u'>' + EscapedText(Value) + QStringLiteral("</") + Name + QStringLiteral(">\n");
    }
    Text += QStringLiteral("</") + RootName + QStringLiteral(">\n");
    return Text.toUtf8();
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
