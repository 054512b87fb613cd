/*
 * Keeps chains of nodes that a derived list allocates and frees through NewNode and DeleteNode,
 * while the base handles only links, ends and count. The links sit in the nodes themselves, so
 * removal needs no search. Head, tail and the inherited count must agree, and they do so only when
 * nodes enter and leave through the list's methods, not through SetNext, SetPrev or SetCount.
 */
#pragma once
// Doubly linked lists of the G-code library. Nodes enter a list only at its tail, so a
// list keeps its nodes in the order in which they were added. AddTail, Remove and
// AppendList take constant time; AppendList moves whole chains.
#include "BlockPool.h"
#include "Jabber.h"

class ItemCounter {
 public:
  virtual ~ItemCounter() = default;
  int Increment() { return ++count; }
  int Decrement() { return --count; }
  int GetCount() const { return count; }
  int SetCount(int n) { return count = n; }
  int AddCount(const ItemCounter& other) { return count += other.count; }

 protected:
  int count = 0;
};

template <class DATA_TYPE>
class ValueHolder {
 public:
  virtual void CopyFrom(const ValueHolder& other) { value = other.value; }
  DATA_TYPE value{};

 protected:
  ~ValueHolder() = default;
};

template <class DATA_TYPE>
class ListNode : public ValueHolder<DATA_TYPE> {
 public:
  using ValueType = DATA_TYPE;
  ListNode() = default;
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;
  // Deleting a linked node joins its neighbours but cannot correct a list's head, tail or count,
  // so take the node out with Remove first.
  virtual ~ListNode() { Unlink(); }
  KCAM_POOLED(ListNode)

  ListNode* GetNext() const { return next; }
  ListNode* GetPrev() const { return prev; }
  void SetNext(ListNode* n) { next = n; }
  void SetPrev(ListNode* p) { prev = p; }
  bool IsFree() const { return !next && !prev; }
  void Unlink() {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    next = prev = nullptr;
  }
  DATA_TYPE& Value() { return this->value; }
  const DATA_TYPE& Value() const { return this->value; }

 private:
  ListNode* next = nullptr;
  ListNode* prev = nullptr;
};

template <class NODE>
class ListBase : public CJabber, public ItemCounter {
 public:
  using Node = NODE;
  using ValueType = typename NODE::ValueType;

  ListBase() = default;
  explicit ListBase(CJabber::Weight weight) : CJabber(weight) {}
  ListBase(const ListBase&) = delete;
  ListBase& operator=(const ListBase&) = delete;
  // Virtual calls made from this destructor would no longer reach the derived DeleteNode, so the
  // nodes cannot be freed here.
  ~ListBase() override = default;  // the allocating list empties itself first

  virtual Node* NewNode() = 0;
  virtual void DeleteNode(Node* node) = 0;

  void AddTail(Node* node) {
    if (!node) return;
    if (!node->IsFree()) {
      ReportAssertion("Structures\\ListBase", 302, "Attempt to add middle-node to list.");
      return;
    }
    if (!head) {
      head = tail = node;
    } else {
      node->SetPrev(tail);
      tail->SetNext(node);
      tail = node;
    }
    Increment();
  }
  Node* AddNew() {
    Node* node = NewNode();
    AddTail(node);
    return node;
  }
  Node* AddNew(const ValueType& value) {
    // If NewNode gives null, nothing is added or counted and null is returned.
    Node* node = NewNode();
    if (node) node->Value() = value;
    AddTail(node);
    return node;
  }
  // The node must belong to this list, as membership is not tested. Head and tail move on first,
  // because Unlink clears the links they are read from.
  Node* Remove(Node* node) {
    if (!node) return nullptr;
    if (node == head) head = node->GetNext();
    if (node == tail) tail = node->GetPrev();
    node->Unlink();
    Decrement();
    return node;
  }
  Node* RemoveHead() { return head ? Remove(head) : nullptr; }
  void RemoveAndDelete(Node* node) { DeleteNode(Remove(node)); }
  // With deleting false the chain is only detached (for AppendList): the nodes keep
  // pointing to each other.
  void RemoveAll(bool deleting = true) {
    if (deleting) {
      while (head) DeleteNode(Remove(head));
    }
    head = tail = nullptr;
    SetCount(0);
  }
  ListBase& AppendList(ListBase& other) {
    if (other.IsEmpty() || &other == this) return *this;
    Node* otherHead = other.head;
    Node* otherTail = other.tail;
    AddCount(other);
    // The ends and the count are taken beforehand because this call clears them in the other list;
    // deleting here would free the very nodes being moved.
    other.RemoveAll(false);
    if (!head) {
      head = otherHead;
    } else {
      tail->SetNext(otherHead);
      otherHead->SetPrev(tail);
    }
    tail = otherTail;
    return *this;
  }
  bool IsEmpty() const { return head == nullptr; }
  Node* GetHead() const { return head; }
  Node* GetTail() const { return tail; }

 protected:
  Node* head = nullptr;
  Node* tail = nullptr;
};
