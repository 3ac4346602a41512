# Sourced by the checks that look only at what a branch changes. changed_base prints the commit to
# compare with: the merge base with main, or on main itself the last commit's parent. It prints
# nothing and says why on stderr when there is none: HEAD is a merge commit on main (its branch was
# checked before the merge) or has no parent here (a shallow clone).
changed_base() {
  local head main parents
  head=$(git rev-parse HEAD)
  main=$(git rev-parse -q --verify main || git rev-parse -q --verify origin/main || true)
  if [ -n "$main" ] && [ "$main" != "$head" ]; then
    git merge-base HEAD "$main"
    return
  fi
  parents=$(git rev-list --parents -n 1 HEAD | wc -w)
  if [ "$parents" -eq 2 ]; then
    git rev-parse HEAD~1
  elif [ "$parents" -gt 2 ]; then
    echo "HEAD is a merge commit on main; its branch was checked before the merge" >&2
  else
    echo "HEAD has no parent here (a shallow clone?)" >&2
  fi
}
