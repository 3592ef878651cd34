#include "files/OFDTemplate.h"

#include "base/Exceptions.h"
#include "files/TextFiles.h"

#include <QDomDocument>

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
    for (const TOFDFieldInfo &Field : OFDFieldTable)
        Values.Text(Field.Field) = Root.firstChildElement(Field.Element.toString()).text();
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
