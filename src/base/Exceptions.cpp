#include "base/Exceptions.h"

QString ExceptionMessage(const std::exception &E)
{
    QString Text;
    if (auto Own = dynamic_cast<const Exception *>(&E))
        Text = Own->Message();
    else
        Text = QString::fromUtf8(E.what());
    try {
        std::rethrow_if_nested(E);
    } catch (const std::exception &Inner) {
        const QString InnerText = ExceptionMessage(Inner);
        if (!InnerText.isEmpty())
            return InnerText;
    } catch (...) {
    }
    return Text;
}
