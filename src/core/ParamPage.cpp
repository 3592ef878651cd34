#include "core/ParamPage.h"

TParamPage::TParamPage(QWidget *AParent) : QWidget(AParent)
{
    resize(DesignedWidth, DesignedHeight);
}

TParamPage::~TParamPage()
{
    SetOwner(nullptr);
}

void TParamPage::SetOwner(TParamPages *AOwner)
{
    if (FOwner)
        FOwner->RemovePage(this);
    if (AOwner)
        AOwner->InsertPage(this);
}

int TParamPage::Index() const
{
    return FOwner ? FOwner->IndexOfPage(this) : -1;
}

TParamPages::~TParamPages()
{
    while (Count() > 0)
        delete FList->first();
}

void TParamPages::CloseEvent()
{
    for (int I = 0; I < Count(); ++I)
        Items(I)->CloseEvent();
}

void TParamPages::UpdatePage()
{
    for (int I = 0; I < Count(); ++I)
        Items(I)->UpdatePage();
}

void TParamPages::UpdateObject()
{
    for (int I = 0; I < Count(); ++I)
        Items(I)->UpdateObject();
}

int TParamPages::PageIndexByTag(int ATag) const
{
    for (int I = 0; I < Count(); ++I)
        if (Items(I)->Tag() == ATag)
            return I;
    return -1;
}

int TParamPages::IndexOfPage(const TParamPage *APage) const
{
    if (!FList)
        return -1;
    return int(FList->indexOf(const_cast<TParamPage *>(APage)));
}

void TParamPages::InsertPage(TParamPage *APage)
{
    if (!FList)
        FList = std::make_unique<QList<TParamPage *>>();
    FList->append(APage);
    APage->FOwner = this;
}

void TParamPages::RemovePage(TParamPage *APage)
{
    APage->FOwner = nullptr;
    FList->removeOne(APage);
    if (FList->isEmpty())
        FList.reset();
}
