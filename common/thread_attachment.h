// Objects attached to this thread from construction to destruction, newest
// first: the machine attaches its meters this way, and a machine made while
// another exists (a test inside a test) comes first until it goes. One that
// goes leaves the others as they were, in whatever order they go.
#pragma once

namespace pagelib {

template <class T>
class ThreadAttachment {
 public:
  ThreadAttachment(const ThreadAttachment&) = delete;
  ThreadAttachment& operator=(const ThreadAttachment&) = delete;

  static T* newest() { return first_; }
  T* older() const { return next_; }

 protected:
  ThreadAttachment() : next_(first_) { first_ = static_cast<T*>(this); }
  ~ThreadAttachment() {
    for (T** link = &first_; *link; link = &static_cast<ThreadAttachment*>(*link)->next_) {
      if (*link == this) {
        *link = next_;
        break;
      }
    }
  }

 private:
  T* next_;
  static inline thread_local T* first_ = nullptr;
};

}  // namespace pagelib
