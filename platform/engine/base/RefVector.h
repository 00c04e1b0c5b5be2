#pragma once
// A vector of engine objects that holds one reference to each element for as long as it is stored.
// Every way in (pushBack, insert, replace, copy) retains; every way out (erase, popBack, clear,
// replace, destruction) releases. Null elements are refused with an assert. Main thread only.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class Vector {
  public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(size_t capacity) { _data.reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            std::vector<T> old = std::move(_data);
            _data = other._data;
            retainAll();
            for (T obj : old) obj->release();  // after retaining, so self-shared elements survive
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t capacity() const { return _data.capacity(); }
    void reserve(size_t n) { _data.reserve(n); }

    T at(size_t index) const {
        assert(index < _data.size() && "Vector::at: index out of range");
        return _data[index];
    }
    T operator[](size_t index) const { return at(index); }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }

    // Index of the first occurrence, or -1.
    long getIndex(T obj) const {
        auto it = std::find(_data.begin(), _data.end(), obj);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    const_iterator find(T obj) const { return std::find(_data.begin(), _data.end(), obj); }
    iterator find(T obj) { return std::find(_data.begin(), _data.end(), obj); }
    bool contains(T obj) const { return find(obj) != _data.end(); }

    void pushBack(T obj) {
        assert(obj != nullptr && "Vector::pushBack: null elements are not allowed");
        obj->retain();
        _data.push_back(obj);
    }
    void pushBack(const Vector& other) {
        for (T obj : other._data) pushBack(obj);
    }
    void insert(size_t index, T obj) {
        assert(obj != nullptr && "Vector::insert: null elements are not allowed");
        assert(index <= _data.size() && "Vector::insert: index out of range");
        obj->retain();
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), obj);
    }
    // Replaces the element at index; the new one is retained before the old one is released.
    void replace(size_t index, T obj) {
        assert(obj != nullptr && "Vector::replace: null elements are not allowed");
        assert(index < _data.size() && "Vector::replace: index out of range");
        obj->retain();
        T old = _data[index];
        _data[index] = obj;
        old->release();
    }

    void popBack() {
        assert(!_data.empty() && "Vector::popBack: the vector is empty");
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Removes the first occurrence (or every occurrence); does nothing when obj is absent.
    void eraseObject(T obj, bool removeAll = false) {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == obj) {
                it = _data.erase(it);
                obj->release();
                if (!removeAll) return;
            } else {
                ++it;
            }
        }
    }
    // Returns the iterator after the erased element.
    iterator erase(iterator position) {
        assert(position >= _data.begin() && position < _data.end() && "Vector::erase: invalid iterator");
        T obj = *position;
        iterator next = _data.erase(position);
        obj->release();
        return next;
    }
    iterator erase(size_t index) {
        assert(index < _data.size() && "Vector::erase: index out of range");
        return erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Releases after emptying, so an element's destructor may safely look at this vector.
    void clear() {
        std::vector<T> old = std::move(_data);
        _data.clear();
        for (T obj : old) obj->release();
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

  private:
    void retainAll() {
        for (T obj : _data) obj->retain();
    }

    std::vector<T> _data;
};

}  // namespace engine
