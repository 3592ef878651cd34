#pragma once

#include "core/ParamPage.h"

#include <cstdint>

class QComboBox;
class QLabel;

class TfmFFD : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmFFD(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    // The described items and those of the later versions in AVersions (bit n: code n).
    void SetItems(uint32_t AVersions);
    void UpdateNote();

    // The versions the register lists (its model parameter), 0 when it lists none.
    uint32_t FVersions = 0;
    static constexpr int FFD105 = 2;

    QComboBox *cbbFFD = nullptr;
    QLabel *lblInfo = nullptr;
};
