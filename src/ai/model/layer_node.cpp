/*
 * Gives uniform access to the parameters of a node's attachment and converts the attachment to and
 * from its persisted record. The parameter table drives all of it: each method walks the table and
 * uses the typed Get to reach the field inside the attachment. SerializedRecord copies the fields
 * into parallel lists that share the table's index. OnAfterDeserialize creates the object from the
 * stored type name and matches its fields by name. Without an attachment, the slot and reference
 * methods return defaults or do nothing.
 */
#include "ai/model/layer_node.h"

namespace Flintmarch::AI {

namespace {

void ClearInArray(const ValueArray& array, int id) {
  // The array is optional, and a null one holds no references to drop.
  if (!array) return;
  for (Value& e : *array)
    if (e.ID == id) e.ID = 0;
}

}  // namespace

LayerNode::LayerNode(std::unique_ptr<BaseAttachment> attachment) : attachment_(std::move(attachment)) {}

// The base node accepts any attachment class; a derived node can override this to narrow what
// loading will create.
const Holdout::ClassInfo& LayerNode::AttachmentFamily() const { return BaseAttachment::StaticClass(); }

Value LayerNode::GetValue(int index) const {
  if (!attachment_ || index < 0) return {};
  int slot = 0;
  for (const ParameterInfo& p : attachment_->Parameters()) {
    if (const Value* v = p.Get<Value>(*attachment_)) {
      if (slot == index) return *v;
      ++slot;
    } else if (const ValueList* list = p.Get<ValueList>(*attachment_)) {
      const int n = static_cast<int>(list->size());
      // Here slot never exceeds index, so the offset cannot be negative. With a Value, a list of
      // three and another Value, index 2 passes slot 0 and gives list element 1, while index 4
      // gives the last Value.
      if (index < slot + n) return (*list)[index - slot];
      slot += n;
    }
  }
  return {};
}

void LayerNode::SetValue(int index, const Value& value) {
  if (!attachment_ || index < 0) return;
  // Numbers the slots exactly as GetValue does; the two must stay in step, or a value read from
  // one slot would be written back to another.
  int slot = 0;
  for (const ParameterInfo& p : attachment_->Parameters()) {
    if (Value* v = p.Get<Value>(*attachment_)) {
      if (slot == index) {
        *v = value;
        return;
      }
      ++slot;
    } else if (ValueList* list = p.Get<ValueList>(*attachment_)) {
      const int n = static_cast<int>(list->size());
      if (index < slot + n) {
        (*list)[index - slot] = value;
        return;
      }
      slot += n;
    }
  }
}

int LayerNode::ValueSlotCount() const {
  if (!attachment_) return 0;
  int slots = 0;
  for (const ParameterInfo& p : attachment_->Parameters()) {
    if (p.Kind == ParameterKind::Value) ++slots;
    else if (const ValueList* list = p.Get<ValueList>(*attachment_)) slots += static_cast<int>(list->size());
  }
  return slots;
}

bool LayerNode::IsUsingVariable(int id) const {
  if (!attachment_) return false;
  for (const ParameterInfo& p : attachment_->Parameters()) {
    if (const Value* v = p.Get<Value>(*attachment_); v && v->ID == id) return true;
    if (const VariableReference* r = p.Get<VariableReference>(*attachment_); r && r->ID == id) return true;
  }
  return false;
}

void LayerNode::ClearValue(int id) {
  if (!attachment_) return;
  for (const ParameterInfo& p : attachment_->Parameters()) {
    switch (p.Kind) {
      case ParameterKind::Value: {
        Value& v = *p.Get<Value>(*attachment_);
        if (v.ID == id) v.ID = 0;
        // The value's own array can hold references even when the value itself does not match, so
        // it is searched in either case.
        ClearInArray(v.Array, id);
        break;
      }
      case ParameterKind::ValueArray:
        for (Value& e : *p.Get<ValueList>(*attachment_)) {
          if (e.ID == id) e.ID = 0;
          ClearInArray(e.Array, id);
        }
        break;
      case ParameterKind::VariableReference: {
        VariableReference& r = *p.Get<VariableReference>(*attachment_);
        if (r.ID == id) r.ID = 0;
        break;
      }
      case ParameterKind::TriggerReference: {
        TriggerReference& r = *p.Get<TriggerReference>(*attachment_);
        if (r.ID == id) r.ID = 0;
        break;
      }
      case ParameterKind::Event:
      case ParameterKind::Other:
        break;
    }
  }
}

AttachmentRecord LayerNode::SerializedRecord() const {
  AttachmentRecord r = *this;
  if (!attachment_) {
    // A type name without an attachment is a record that could not be resolved on loading, and it
    // is passed on as it stands.
    if (!_type.empty()) return r;
    r._fieldNames.clear();
    r._serializedValues.clear();
    r._serializedVariableReferences.clear();
    return r;
  }
  const ParameterTable& params = attachment_->Parameters();
  const std::size_t n = params.size();
  r._type = attachment_->GetAttachmentClass().TypeName;
  // Every list gets one entry per parameter, so index i means the same parameter in all of them.
  // For a Value followed by an Event, the values are {value, default} and the events {Trigger,
  // event}.
  r._fieldNames.assign(n, std::string());
  r._serializedValues.assign(n, Value());
  r._serializedVariableReferences.assign(n, VariableReference());
  r._serializedTriggerReferences.assign(n, TriggerReference());
  r._serializedEvents.assign(n, AIEvent::Trigger);
  r._serializedValueArray.reset();
  for (std::size_t i = 0; i < n; ++i) {
    const ParameterInfo& p = params[i];
    r._fieldNames[i] = p.Name;
    switch (p.Kind) {
      case ParameterKind::Value:
        r._serializedValues[i] = *p.Get<Value>(*attachment_);
        break;
      case ParameterKind::ValueArray:
        // The record has room for a single list, so an attachment class can persist one
        // value-array parameter.
        r._serializedValueArray = *p.Get<ValueList>(*attachment_);
        break;
      case ParameterKind::VariableReference:
        r._serializedVariableReferences[i] = *p.Get<VariableReference>(*attachment_);
        break;
      case ParameterKind::TriggerReference:
        r._serializedTriggerReferences[i] = *p.Get<TriggerReference>(*attachment_);
        break;
      case ParameterKind::Event:
        r._serializedEvents[i] = *p.Get<AIEvent>(*attachment_);
        break;
      case ParameterKind::Other:
        break;
    }
  }
  return r;
}

// Replaces just the record part of the node; the attachment and the editor fields stay as they
// are.
void LayerNode::OnBeforeSerialize() { static_cast<AttachmentRecord&>(*this) = SerializedRecord(); }

void LayerNode::OnAfterDeserialize() {
  attachment_.reset();
  if (_type.empty()) return;
  const AttachmentClass* cls = FindAttachmentClass(_type);
  // Leaving here keeps the record untouched, so a class that is unknown or of the wrong family can
  // still be written back.
  if (!cls || !cls->Info->IsA(AttachmentFamily())) return;
  std::unique_ptr<Holdout::Reflectable> created = cls->Info->Create();
  auto* typed = dynamic_cast<BaseAttachment*>(created.get());
  if (!typed) return;
  // Ownership moves only after the cast has succeeded; on the early return above, the unique_ptr
  // still destroys the object.
  created.release();
  attachment_.reset(typed);
  for (const ParameterInfo& p : attachment_->Parameters()) {
    // j is the position in the record, which may differ from the position in the table. If the
    // record lists {A, B} and the class now has {B, A}, B is read from position 1.
    std::size_t j = 0;
    while (j < _fieldNames.size() && _fieldNames[j] != p.Name) ++j;
    // A parameter the record does not name keeps the default its class gave it.
    if (j == _fieldNames.size()) continue;
    switch (p.Kind) {
      case ParameterKind::Value:
        // The lists may be shorter than the names; a missing entry also leaves the default.
        if (j < _serializedValues.size()) *p.Get<Value>(*attachment_) = _serializedValues[j];
        break;
      // Unlike the other kinds, a list absent from the record replaces the default with an empty
      // one.
      case ParameterKind::ValueArray:
        *p.Get<ValueList>(*attachment_) = _serializedValueArray.value_or(ValueList());
        break;
      case ParameterKind::VariableReference:
        if (j < _serializedVariableReferences.size())
          *p.Get<VariableReference>(*attachment_) = _serializedVariableReferences[j];
        break;
      case ParameterKind::TriggerReference:
        if (j < _serializedTriggerReferences.size())
          *p.Get<TriggerReference>(*attachment_) = _serializedTriggerReferences[j];
        break;
      case ParameterKind::Event:
        if (j < _serializedEvents.size()) *p.Get<AIEvent>(*attachment_) = _serializedEvents[j];
        break;
      case ParameterKind::Other:
        break;
    }
  }
}

}  // namespace Flintmarch::AI
