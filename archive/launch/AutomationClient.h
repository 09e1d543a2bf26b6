#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

namespace tolmar::archive {

// The calling side of one automation object, as the launch commands use it.
class AutomationClient {
 public:
  virtual ~AutomationClient() = default;
  // False when the call itself failed (error says why).
  virtual bool Invoke(int method, QVariantList& arguments, QVariant& result, QString* error) = 0;
  // Lets go without ending the server.
  virtual void Detach() {}
};

// Creates the object of an identifier; null when it cannot be created.
using AutomationFactory =
    std::function<std::unique_ptr<AutomationClient>(const QString& identifier)>;

// Objects on the session bus.
std::unique_ptr<AutomationClient> CreateBusAutomation(const QString& identifier);

}  // namespace tolmar::archive
