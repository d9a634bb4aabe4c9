// Zerun::PM::DefaultPaymentMethodSelector: the native bottom dialog in which the player chooses how to pay.
#pragma once

#include <cstdint>
#include <functional>

namespace Zerun::PM {

class IPaymentMethodSelector {
 public:
  using Chosen = std::function<void(std::int32_t paymentMethod)>;
  virtual ~IPaymentMethodSelector() = default;
  virtual void OnShow(double price, Chosen onPaymentChosen) = 0;
};

// Shows com.zerun.androidlib.pay.PayDialog with the price and the payment methods the build enables
// (PM_WX_ENABLED, PM_AP_ENABLED). Only a tapped method reaches the callback, on the main thread; a
// dialog closed without a choice reports nothing.
class DefaultPaymentMethodSelector : public IPaymentMethodSelector {
 public:
  void OnShow(double price, Chosen onPaymentMethodChosen) override;
  void ShowBottomDialog(double price, Chosen callback);
  // A new dialog and listener every time.
  void ShowBottomDialogAndroid(double price, Chosen callback);
};

}  // namespace Zerun::PM
