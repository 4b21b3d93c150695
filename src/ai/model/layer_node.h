#pragma once
// A node of a layer that may carry an attachment (an action, expression or
// extension object). The attachment is not stored as such: before a brain is
// written its class name and parameters go into the attachment record, and
// after it is read a default instance of the class is made and the record's
// parameters are put back by name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/model/attachment.h"
#include "ai/model/editable.h"
#include "engine/math/vector.h"

namespace Flintmarch::AI {

// The persisted form of a node's attachment.
struct AttachmentRecord {
  // The attachment class's persisted type name; empty without attachment.
  std::string _type;
  // The parameter names in parameter-table order, whatever their kind.
  std::vector<std::string> _fieldNames;
  // At i: parameter i's value when it is a Value; otherwise a default Value.
  std::vector<Value> _serializedValues;
  // The elements of the class's value-array parameter, when it has one.
  std::optional<ValueList> _serializedValueArray;
  // At i: parameter i's identifier when it is a VariableReference (a
  // TriggerReference), its event when it is an AIEvent.
  std::vector<VariableReference> _serializedVariableReferences;
  std::vector<TriggerReference> _serializedTriggerReferences;
  std::vector<AIEvent> _serializedEvents;
};

// The attachment as a `T`, or null: the class registry's chain walk, which
// the runtime asks for on every node update, instead of a dynamic_cast.
template <class T>
T* AttachmentAs(BaseAttachment* attachment) {
  return attachment && attachment->IsA(T::StaticClass()) ? static_cast<T*>(attachment) : nullptr;
}

class LayerNode : public Editable, public AttachmentRecord {
 public:
  LayerNode() = default;
  // Stores the attachment and takes its parameter table.
  explicit LayerNode(std::unique_ptr<BaseAttachment> attachment);
  LayerNode(LayerNode&&) = default;
  LayerNode& operator=(LayerNode&&) = default;

  // The super action that contains the node; 0 at the top level of its layer.
  int Parent = 0;
  Holdout::Vector2 EditorPosition;
  float EditorWidth = 100.0f;
  float EditorHeight = 100.0f;
  bool HasEditorTopConnection = false;
  bool HasEditorLeftConnection = false;
  bool HasEditorRightConnection = false;
  bool HasEditorBottomConnection = false;

  BaseAttachment* Attachment() const { return attachment_.get(); }
  // The attachment's parameter table, or null without attachment.
  const ParameterTable* Fields() const { return attachment_ ? &attachment_->Parameters() : nullptr; }
  void SetAttachment(std::unique_ptr<BaseAttachment> attachment) { attachment_ = std::move(attachment); }
  // True when the record names a class that could not be created when the
  // node was loaded. The record is then kept as it was read, so that saving
  // the brain again does not lose the node's action.
  bool HasUnresolvedAttachment() const { return !attachment_ && !_type.empty(); }

  // The node's value slots, numbered across its parameters in order: a
  // Value parameter is one slot, a value-array parameter as many slots as
  // its array has elements, other kinds none. Beyond the last slot GetValue
  // gives a default Value and SetValue does nothing.
  Value GetValue(int index) const;
  void SetValue(int index, const Value& value);
  int ValueSlotCount() const;

  // Whether a Value or VariableReference parameter refers to variable `id`
  // (value-array parameters and array elements are not examined).
  virtual bool IsUsingVariable(int id) const;
  // Drops every parameter reference to `id`: a Value referring to it
  // becomes a constant of the same type and payload.
  virtual void ClearValue(int id);
  virtual void OnBeforeSerialize();
  virtual void OnAfterDeserialize();

  // What OnBeforeSerialize would store, without changing the node.
  AttachmentRecord SerializedRecord() const;

 protected:
  // The family of attachments this kind of node may carry.
  virtual const Holdout::ClassInfo& AttachmentFamily() const;

 private:
  std::unique_ptr<BaseAttachment> attachment_;
};

}  // namespace Flintmarch::AI
