#pragma once

namespace engine {

// Tells when the machine's network interfaces or their addresses may have changed: a
// netlink route socket that the kernel sends a notice on for every change of a link or
// an address, read without blocking. Asking costs one system call while nothing changed.
class InterfaceWatch {
 public:
  InterfaceWatch();
  ~InterfaceWatch();
  InterfaceWatch(const InterfaceWatch&) = delete;
  InterfaceWatch& operator=(const InterfaceWatch&) = delete;

  // False where the kernel gave no such socket: nothing is ever told then.
  bool watching() const { return fd_ >= 0; }
  // True when a notice came since the last call, or notices may have been lost (the
  // socket's buffer overflowed); reads them all.
  bool Changed();

 private:
  int fd_ = -1;
};

}  // namespace engine
