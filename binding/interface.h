#pragma once

namespace fenra::com {

// Polymorphic root of the binding's interfaces: gives every one of them a virtual destructor,
// so an object is always destroyed through its most derived type.
class Interface {
 public:
  virtual ~Interface() = default;

 protected:
  Interface() = default;
  Interface(Interface const&) = default;
  Interface& operator=(Interface const&) = default;
};

}  // namespace fenra::com
