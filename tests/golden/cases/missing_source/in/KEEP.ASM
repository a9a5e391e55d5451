precious
