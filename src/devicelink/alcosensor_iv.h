#pragma once
// The AlcoSensor IV: read only, 9600 baud, no handshake, the IV printout grammar.

#include "devicelink/alcosensor.h"

namespace vorpanel {

class TAlcosensorIV : public TAlcosensor {
public:
    // Item: the parser's record, valid only during the call.
    using TItemEvent = std::function<void(TAlcosensor* Sender, TASIVData* Item)>;

    explicit TAlcosensorIV(Dispatcher& dispatcher, PortResolver resolver = {});
    ~TAlcosensorIV() override = default;

    TItemEvent OnItem;
    TErrorEvent OnError;

protected:
    void _OnError(TAlcosensor* Sender, const std::string& Error, int ErrorCode,
                  int ErrorCodeExt) override;
    void _OnItem(TAlcosensor* Sender, TData* Item) override;
};

} // namespace vorpanel
