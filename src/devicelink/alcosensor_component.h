#pragma once
// What the two instrument components share: OnItem, which passes on the record of their own
// instrument, and OnError.

#include "devicelink/alcosensor.h"

#include <functional>
#include <string>

namespace vorpanel {

template <typename Record, Record TData::*Member> class AlcosensorComponent : public TAlcosensor {
public:
    // Item: the parser's record, valid only during the call.
    using TItemEvent = std::function<void(TAlcosensor* Sender, Record* Item)>;

    using TAlcosensor::TAlcosensor;

    TItemEvent OnItem;
    TErrorEvent OnError;

protected:
    void _OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                  int ErrorCodeExt) override {
        if (OnError) {
            OnError(Sender, Error, ErrorCode, ErrorCodeExt);
        }
    }
    void _OnItem(TAlcosensor* Sender, TData* Item) override {
        if (OnItem) {
            OnItem(Sender, &(Item->*Member));
        }
    }
};

} // namespace vorpanel
