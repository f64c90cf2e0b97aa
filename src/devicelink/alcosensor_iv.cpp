/*
 * Passes errors and records of the IV instrument to the host's handlers, giving OnItem only the Iv
 * part of the parser's record; each handler runs only when it is assigned.
 */
#include "devicelink/alcosensor_iv.h"

namespace vorpanel {

TAlcosensorIV::TAlcosensorIV(Dispatcher& dispatcher, PortResolver resolver)
    : TAlcosensor(dispatcher, std::move(resolver)) {}

void TAlcosensorIV::_OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                             int ErrorCodeExt) {
    if (OnError) {
        OnError(Sender, Error, ErrorCode, ErrorCodeExt);
    }
}

void TAlcosensorIV::_OnItem(TAlcosensor* Sender, TData* Item) {
    if (OnItem) {
        OnItem(Sender, &Item->Iv);
    }
}

} // namespace vorpanel
