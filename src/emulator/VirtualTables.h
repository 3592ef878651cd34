#pragma once
// The tables and models of the virtual register: the layout of a model's tables, its
// parameters and fonts, and the built-in models.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Names of the built-in models.
// "Касса-100Ф": UModel 45, ОФД table; logical tables 18, 19, 24 are its tables 14, 15, 23;
//               the ФФД version in table 17 field 17; cutter; fonts 48 and 24 characters wide.
// "Касса-20К":  UModel 20 (the alternative layout group); tables 18, 19, 24 under their own
//               numbers, table 18 without field 16, the ФФД version in table 10 field 4,
//               table 21 field 4 (TCP port) a string field; cutter; 42 characters.
// "Касса-5":    UModel 7, no ОФД table (parameter 73 = 0, 75 = 0), table 18 without fields 14-16,
//               no network tables; no cutter; 32 characters; ФФД 1.0 codes only.
// "Касса-12М":  UModel 57, as "Касса-100Ф" (tables 14, 15, 23) with a fiscal storage of format
//               1.2: ФФД 1.05, 1.1 and 1.2 (codes 2, 3, 4 in table 17 field 17, 4 when new;
//               model parameter 80 = 28, the bits of codes 2 to 4), table 14 field 17 the
//               conditions of use of ФФД 1.2; cutter; 48 characters.
extern const QString VirtualModelWithOFD;
extern const QString VirtualModelAltLayout;
extern const QString VirtualModelNoOFD;
extern const QString VirtualModelFFD12;

struct TVirtualField
{
    int Number = 0;
    QString Name;
    bool IsString = false;
    int Size = 0;   // strings: the greatest length
    qint64 Min = 0; // integers: the allowed range
    qint64 Max = 255;
    bool ReadOnly = false;
    bool Secret = false; // a password: the command log shows "***" in place of its value
    QVariant Default;    // value of a new register
};

struct TVirtualTable
{
    int Number = 0;
    QString Name;
    int RowCount = 1;
    QList<TVirtualField> Fields;
    const TVirtualField *Field(int ANumber) const;
};

struct TVirtualFont
{
    int PrintWidth = 0; // dots
    int CharWidth = 0;  // dots
};

struct TVirtualModel
{
    QString Key; // the name bench files use
    int UModel = 0;
    QString Description;
    QMap<int, QVariant> Params; // ReadModelParamValue: 72, 73, 75 integers, 35 Boolean
    QList<TVirtualTable> Tables;
    QList<TVirtualFont> Fonts;                          // FontType 1 is the first
    QDate SoftDate;                                     // firmware date
    QString FNVersion = QStringLiteral("fn v 1.1.0.2"); // software of a new fiscal storage
    QString SoftVersion;                                // firmware version
    const TVirtualTable *Table(int ANumber) const;
};

// The built-in models, in a fixed order; nullptr for an unknown name.
const QList<TVirtualModel> &VirtualModels();
const TVirtualModel *FindVirtualModel(const QString &AKey);
