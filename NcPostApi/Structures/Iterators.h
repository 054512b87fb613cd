/*
 * Walks a container through a cursor that First places, Next advances and Current reads, with null
 * meaning no element. The list version holds a bare node pointer, so a node removed other than
 * through RemoveCurrent must not be the current one.
 */
#pragma once
// Iterators over the library's containers through one virtual interface. Walking
// allocates nothing.

template <class CONTAINER, class ELEMENT>
class IteratorBase {
 public:
  IteratorBase() = default;
  explicit IteratorBase(CONTAINER* c) : container(c) {}
  IteratorBase(const IteratorBase&) = default;
  IteratorBase& operator=(const IteratorBase&) = default;
  virtual ~IteratorBase() = default;

  // Only drops the old position and switches containers; First has to be called before Next yields
  // an element.
  virtual IteratorBase& Attach(CONTAINER* c) {
    Reset();
    container = c;
    return *this;
  }
  virtual void Reset() {}
  virtual ELEMENT* First() { return nullptr; }
  virtual ELEMENT* Next() { return nullptr; }
  virtual ELEMENT* Current() { return nullptr; }
  virtual void RemoveCurrent() {}

 protected:
  CONTAINER* container = nullptr;
};

template <class LIST>
class ListIterator : public IteratorBase<LIST, typename LIST::ValueType> {
  using Base = IteratorBase<LIST, typename LIST::ValueType>;

 public:
  using Node = typename LIST::Node;
  using Element = typename LIST::ValueType;
  ListIterator() = default;
  explicit ListIterator(LIST* list) : Base(list) {}

  void Reset() override { current = nullptr; }
  Element* First() override {
    if (!this->container) return nullptr;
    current = this->container->GetHead();
    return Current();
  }
  Element* Next() override {
    if (!this->container) return nullptr;
    // Past the end current stays null, so further calls keep returning null instead of starting
    // over.
    if (current) current = current->GetNext();
    return Current();
  }
  Element* Current() override { return current ? &current->Value() : nullptr; }
  void RemoveCurrent() override {
    if (!current || !this->container) return;
    Node* old = current;
    // Picked before the node is deleted. Removing B from A, B, C makes C current, so a following
    // Next would pass over C; removing the tail C makes B current.
    current = old->GetNext() ? old->GetNext() : old->GetPrev();
    this->container->RemoveAndDelete(old);
  }
  Node* CurrentNode() const { return current; }
  bool IsAt(const Element* e) { return e && Current() == e; }

 private:
  Node* current = nullptr;
};
