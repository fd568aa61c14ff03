/*
 * Copying a cell re-aims an item that points inside the original, which would dangle once that is
 * gone.
 */
#include "core/Slot.h"

Slot::Slot(const Slot& other) : ComponentOf(other), number(other.number), own_(other.own_) {
  item = other.item == &other.own_ ? &own_ : other.item;
}
