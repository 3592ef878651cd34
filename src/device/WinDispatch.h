#pragma once
// The Windows binding of the dispatch seam: values between the system's VARIANT and the seam's
// QVariant (DispatchSeam.h lists the kinds), for the binding itself and for objects of this
// program that answer through IDispatch.
#ifdef _WIN32

#include <QString>
#include <QVariant>

#include <oaidl.h>

// AValue of a VARIANT: the integer kinds as qint32, VT_BOOL as bool, VT_BSTR as QString (a null
// BSTR as ""), VT_DATE as TOleDate, VT_EMPTY as an invalid QVariant; references are followed.
// False, with the reason in AError, for any other kind or an integer beyond 32 bits.
bool VariantToValue(const VARIANT &AVariant, QVariant &AValue, QString &AError);
// The other way; AVariant must be initialised and is cleared first. False for a kind the seam
// does not carry.
bool ValueToVariant(const QVariant &AValue, VARIANT &AVariant);

#endif
