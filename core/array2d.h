/*
 * Keeps a grid in one flat vector and turns each row and column pair into a checked offset. Both
 * access operators share that check, so a wrong pair throws instead of reaching a neighbouring
 * cell.
 */
#pragma once
// A rectangular two-dimensional array, row-major, addressed (row, column).

#include <stdexcept>
#include <string>
#include <vector>

namespace Nimbrel::Common {

template <class T>
class Array2D {
public:
    Array2D() = default;
    Array2D(int rows, int columns) : rows_(rows), columns_(columns) {
        if (rows < 0 || columns < 0)
            throw std::invalid_argument("Array2D dimensions must not be negative");
        // Both factors are widened first so that the product is not computed in int. New cells are
        // value-initialized: an int grid starts at 0.
        data_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    }
    // The length of dimension 0 (rows) or 1 (columns).
    int GetLength(int dimension) const {
        if (dimension == 0) return rows_;
        if (dimension == 1) return columns_;
        throw std::out_of_range("Array2D has dimensions 0 and 1, not " + std::to_string(dimension));
    }
    T& operator()(int row, int column) { return data_[Index(row, column)]; }
    const T& operator()(int row, int column) const { return data_[Index(row, column)]; }

private:
    std::size_t Index(int row, int column) const {
        // The column needs its own test: in a 3 by 4 grid (0, 4) would give offset 4, which is
        // cell (1, 0). The valid pair (2, 1) gives 2 * 4 + 1 = 9.
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
            throw std::out_of_range("Index (" + std::to_string(row) + ", " +
                                    std::to_string(column) +
                                    ") was outside the bounds of the array");
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<T> data_;
};

}  // namespace Nimbrel::Common
