/*
 * Wraps a suite automation object, created by identifier, behind the AutomationClient interface so
 * the launch commands can call it by method number. CreateBusAutomation registers the automation
 * types on every call before creating the object, and returns null instead of a wrapper when the
 * object cannot be created. The wrapper owns the object and forwards Invoke and Detach to it
 * unchanged.
 */
#include "archive/launch/AutomationClient.h"

#include "suite/AutomationObject.h"

namespace tolmar::archive {
namespace {

class BusAutomation : public AutomationClient {
 public:
  explicit BusAutomation(std::unique_ptr<suite::AutomationObject> object)
      : m_object(std::move(object)) {}
  bool Invoke(int method, QVariantList& arguments, QVariant& result, QString* error) override {
    return m_object->Invoke(method, arguments, result, error);
  }
  void Detach() override { m_object->Detach(); }

 private:
  std::unique_ptr<suite::AutomationObject> m_object;
};

}  // namespace

std::unique_ptr<AutomationClient> CreateBusAutomation(const QString& identifier) {
  suite::RegisterAutomationTypes();
  auto object = suite::AutomationObject::Create(identifier);
  if (!object) return nullptr;
  return std::make_unique<BusAutomation>(std::move(object));
}

}  // namespace tolmar::archive
