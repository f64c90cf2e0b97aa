/*
 * Sets the FST instrument kind and passes errors and records to the host's handlers, giving OnItem
 * only the Fst part of the parser's record; each handler runs only when it is assigned.
 */
#include "devicelink/alcosensor_fst.h"

namespace vorpanel {

TAlcosensorFST::TAlcosensorFST(Dispatcher& dispatcher, PortResolver resolver)
    : TAlcosensor(dispatcher, std::move(resolver)) {
    instrumentKind_ = kInstrumentFst;
}

void TAlcosensorFST::_OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                              int ErrorCodeExt) {
    if (OnError) {
        OnError(Sender, Error, ErrorCode, ErrorCodeExt);
    }
}

void TAlcosensorFST::_OnItem(TAlcosensor* Sender, TData* Item) {
    if (OnItem) {
        OnItem(Sender, &Item->Fst);
    }
}

} // namespace vorpanel
