#include "platform/json/Parse.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace json {

namespace {
// Builds the value from nlohmann's SAX events, as its own DOM parser does,
// with two differences that keep large answers linear in their size: the
// depth is counted here (the callback parser that could do it rescans the
// parent at the end of each member), and an object with many members finds
// a repeated name through an index instead of a scan of its members (the
// ordered object type scans on every insertion). A repeated name keeps its
// first place and takes the last value, as nlohmann's parser does.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(ojson& root) : m_root(root) {}

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(ojson::number_integer_t value) { return add(value); }
  bool number_unsigned(ojson::number_unsigned_t value) { return add(value); }
  bool number_float(ojson::number_float_t value, const ojson::string_t&) { return add(value); }
  bool string(ojson::string_t& value) { return add(value); }
  bool binary(ojson::binary_t& value) { return add(std::move(value)); }
  bool start_object(std::size_t) { return open(ojson::value_t::object); }
  bool start_array(std::size_t) { return open(ojson::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(ojson::string_t& name) {
    Open& top = m_open.back();
    // The members as the vector they are (the ordered object hides its
    // positional access).
    auto& members = static_cast<ojson::object_t::Container&>(top.value->get_ref<ojson::object_t&>());
    if (!top.index && members.size() >= kIndexFrom) {
      top.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i) top.index->emplace(members[i].first, i);
    }
    std::size_t at = members.size();
    if (top.index) {
      const auto found = top.index->find(name);
      if (found != top.index->end())
        at = found->second;
      else
        top.index->emplace(name, at);
    } else {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].first == name) {
          at = i;
          break;
        }
    }
    if (at == members.size()) members.emplace_back(name, nullptr);
    m_member = &members[at].second;
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

  bool tooDeep() const { return m_tooDeep; }

 private:
  static constexpr std::size_t kIndexFrom = 16;

  struct Open {
    ojson* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
  };

  template <typename Value>
  ojson* place(Value&& value) {
    if (m_open.empty()) {
      m_root = ojson(std::forward<Value>(value));
      return &m_root;
    }
    ojson& parent = *m_open.back().value;
    if (parent.is_array()) {
      auto& items = parent.get_ref<ojson::array_t&>();
      items.emplace_back(std::forward<Value>(value));
      return &items.back();
    }
    *m_member = ojson(std::forward<Value>(value));
    return m_member;
  }
  template <typename Value>
  bool add(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  bool open(ojson::value_t kind) {
    if (int(m_open.size()) >= kMaxDepth) {
      m_tooDeep = true;
      return false;
    }
    m_open.push_back(Open{place(kind), nullptr});
    return true;
  }
  bool close() {
    m_open.pop_back();
    return true;
  }

  ojson& m_root;
  std::vector<Open> m_open;
  ojson* m_member = nullptr;
  bool m_tooDeep = false;
};
}  // namespace

ojson parse(std::string_view text, Failure* failure) {
  Failure why = Failure::None;
  ojson value;
  BoundedBuilder builder(value);
  if (!ojson::sax_parse(text.begin(), text.end(), &builder)) {
    why = builder.tooDeep() ? Failure::TooDeep : Failure::Malformed;
    value = ojson(ojson::value_t::discarded);
  }
  if (failure) *failure = why;
  return value;
}

ojson parse(const QByteArray& text, Failure* failure) {
  return parse(std::string_view(text.constData(), size_t(text.size())), failure);
}

std::string tooDeepMessage() {
  return "JSON parse error: nested deeper than " + std::to_string(kMaxDepth) + " levels";
}

}  // namespace json
