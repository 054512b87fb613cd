#pragma once
// The allocating list: owns its nodes and the values inside them (for a list of pointers,
// the pointers only, never what they point to).
#include <new>

#include "ListBase.h"

template <class DATA_TYPE>
class CLIST : public ListBase<ListNode<DATA_TYPE>> {
 public:
  using Node = ListNode<DATA_TYPE>;
  CLIST() = default;
  // A list held by another trace object, which counts it.
  explicit CLIST(CJabber::Weight weight) : ListBase<Node>(weight) {}
  ~CLIST() override { this->RemoveAll(true); }

  Node* NewNode() override {
    try {
      return new Node();
    } catch (const std::bad_alloc&) {
      CJabber::ReportException("Structures\\AllocList", 69, "CLIST::NewNode(DATA_TYPE& Value)");
      return nullptr;
    }
  }
  void DeleteNode(Node* node) override { delete node; }
};
